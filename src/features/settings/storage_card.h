#pragma once

// The storage section: how much the media folder holds, where it is, and the sweep that deletes files no record
// points at any more. Without an attachment store the size shows a dash and the sweep is disabled.

#include "data/repositories/common/attachment_store.h"
#include "platform/ui/card.h"

#include <memory>

class QPushButton;

namespace tvl {

class StyledLabel;

class StorageCard final : public TvlCard {
    Q_OBJECT

public:
    StorageCard(QWidget* parent, std::shared_ptr<AttachmentStore> store);

private:
    void measure();
    void sweep();
    void showStatus(const QString& text);

    std::shared_ptr<AttachmentStore> store_;
    StyledLabel* size_;
    QPushButton* clear_;
    StyledLabel* status_;
    bool busy_ = false;
};

}  // namespace tvl
