#include "platform/ui/list_model.h"

namespace tvl {

void ListModelBase::setStatus(Status status, const QString& errorText) {
    if (status_ == status && errorText_ == errorText) return;
    status_ = status;
    errorText_ = errorText;
    Q_EMIT statusChanged();
}

void ListModelBase::setFailed(std::exception_ptr error) {
    // The same message a provider shows for the failure.
    setStatus(Status::failed, AsyncValue<bool>::error(error).errorText());
}

}  // namespace tvl
