#pragma once

namespace tvl::test {

// For its life, the calling thread and every thread it starts meet file permissions as an ordinary owner does:
// root's override of permission bits (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) is set aside, so a file or folder made
// read-only with chmod is read-only to the code under test whoever runs the suite. Without those capabilities it
// changes nothing. Start the threads that should see it (a database's worker starts with its first job) inside it.
class OrdinaryFilePermissions {
public:
    OrdinaryFilePermissions();
    ~OrdinaryFilePermissions();
    OrdinaryFilePermissions(const OrdinaryFilePermissions&) = delete;
    OrdinaryFilePermissions& operator=(const OrdinaryFilePermissions&) = delete;

private:
    bool dropped_ = false;
};

}  // namespace tvl::test
