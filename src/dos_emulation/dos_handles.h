#pragma once
// A DOS handle table: the files a host's DOS services hold open, by DOS handle. Handles
// start at 5 (0 to 4 are DOS's devices) and go up to 255; the lowest free one is given out.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace relevel {

template <typename File>
class DosHandleTable {
public:
    static constexpr uint16_t first_handle = 5;
    static constexpr uint16_t handle_limit = 255;

    // The file of a handle; nullptr for a handle that is not open.
    File* find(uint16_t handle) {
        if (handle < first_handle) return nullptr;
        const std::size_t index = handle - first_handle;
        if (index >= files_.size() || !files_[index]) return nullptr;
        return &*files_[index];
    }
    // Whether another file can be opened.
    bool full() const { return first_handle + free_index() > handle_limit; }
    // Takes file under the lowest free handle and gives the handle; check full() first.
    uint16_t add(File file) {
        const std::size_t index = free_index();
        if (index == files_.size()) {
            files_.emplace_back(std::move(file));
        } else {
            files_[index].emplace(std::move(file));
        }
        return static_cast<uint16_t>(first_handle + index);
    }
    // Frees a handle.
    void remove(uint16_t handle) {
        files_[handle - first_handle].reset();
        while (!files_.empty() && !files_.back()) files_.pop_back();
    }
    // Calls f on every open file.
    template <typename F>
    void for_each(F f) {
        for (std::optional<File>& file : files_) {
            if (file) f(*file);
        }
    }

private:
    std::size_t free_index() const {
        std::size_t i = 0;
        while (i < files_.size() && files_[i]) ++i;
        return i;
    }

    std::vector<std::optional<File>> files_;  // index = handle - first_handle
};

}  // namespace relevel
