/*
 * Clears the two capabilities from the thread's effective set on construction and restores them on
 * destruction, with dropped_ linking the two; on other platforms both do nothing.
 */
#include "support/file_permissions.h"

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tvl::test {

#ifdef __linux__
namespace {

constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Version 3 of the interface spreads the 64 capability bits over two elements, and pid 0 means the
// calling thread.
bool capabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

OrdinaryFilePermissions::OrdinaryFilePermissions() {
    __user_cap_data_struct data[2] = {};
    // Leaves dropped_ false, so the destructor changes nothing either.
    if (!capabilities(data) || (data[0].effective & kOverrides) == 0) return;
    data[0].effective &= ~kOverrides;  // kept in the permitted set, so the destructor can take them back
    dropped_ = setCapabilities(data);
}

OrdinaryFilePermissions::~OrdinaryFilePermissions() {
    __user_cap_data_struct data[2] = {};
    if (!dropped_ || !capabilities(data)) return;
    // Masked with the permitted set, because the kernel refuses an effective bit that is not
    // permitted.
    data[0].effective |= kOverrides & data[0].permitted;
    setCapabilities(data);
}
#else
OrdinaryFilePermissions::OrdinaryFilePermissions() = default;
OrdinaryFilePermissions::~OrdinaryFilePermissions() = default;
#endif

}  // namespace tvl::test
