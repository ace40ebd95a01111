#pragma once
// A file in memory (memfd) that the code under test reads or writes through a descriptor,
// as it would standard input or output: writes never block and never fill a disk.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace karventolumis::fuzzing {

class MemoryFile {
public:
    explicit MemoryFile(const char* name) : descriptor_(::memfd_create(name, MFD_CLOEXEC)) {
        if (descriptor_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
    }
    ~MemoryFile() { ::close(descriptor_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int descriptor() const { return descriptor_; }

    // Empties the file and puts the offset at its start.
    void clear() {
        if (::ftruncate(descriptor_, 0) != 0 || ::lseek(descriptor_, 0, SEEK_SET) != 0) std::abort();
    }

    // Replaces the contents with `bytes`, offset at the start, ready to be read.
    void hold(std::string_view bytes) {
        clear();
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t k = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
            if (k <= 0) std::abort();
            done += static_cast<std::size_t>(k);
        }
        if (::lseek(descriptor_, 0, SEEK_SET) != 0) std::abort();
    }

    // Everything written so far.
    std::string contents() const {
        std::string bytes;
        char buffer[1 << 14];
        off_t offset = 0;
        for (;;) {
            const ssize_t k = ::pread(descriptor_, buffer, sizeof buffer, offset);
            if (k < 0) std::abort();
            if (k == 0) return bytes;
            bytes.append(buffer, static_cast<std::size_t>(k));
            offset += k;
        }
    }

private:
    int descriptor_;
};

}  // namespace karventolumis::fuzzing
