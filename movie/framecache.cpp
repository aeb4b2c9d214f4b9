/*
 * Keeps decoded pictures in a map keyed by frame, with a running byte total held within a byte
 * budget; every member that touches the map takes lock_. put() frees room by dropping the pictures
 * that distance() ranks as mattering least to the head, and trim() drops by the same ranking down
 * to a limit. A passed-over frame is an entry with a null picture and zero bytes: visited() counts
 * it, while find(), has() and nearestbetween() ignore it.
 */
#include "movie/framecache.h"

#include <algorithm>
#include <vector>

namespace vidrex {

size_t framecache::sizeof_picture(const AVFrame* f)
{
    size_t n = 0;
    // buf has a fixed number of slots and the unused ones are null; the sum is the full size of
    // each buffer the frame references.
    for (const AVBufferRef* b : f->buf)
        if (b)
            n += b->size;
    return n;
}

int64_t framecache::distance(int64_t frame, int64_t head, int direction)
{
    // With head 100 and direction 1, frame 110 scores 10 and frame 95, five behind, scores 10 as
    // well: a frame behind weighs as two ahead. With direction 0 both sides count alike.
    int64_t ahead = direction < 0 ? head - frame : frame - head;
    if (direction == 0)
        return ahead < 0 ? -ahead : ahead;
    // Frames already passed may still serve a step back, but less than those to come.
    return ahead >= 0 ? ahead : -2 * ahead;
}

decodedpicture framecache::find(int64_t frame) const
{
    std::lock_guard<std::mutex> hold(lock_);
    auto it = frames_.find(frame);
    return it == frames_.end() ? nullptr : it->second.picture;
}

bool framecache::has(int64_t frame) const
{
    return find(frame) != nullptr;
}

bool framecache::visited(int64_t frame) const
{
    std::lock_guard<std::mutex> hold(lock_);
    return frames_.count(frame) != 0;
}

bool framecache::put(int64_t frame, decodedpicture picture, int64_t head, int direction)
{
    size_t size = sizeof_picture(picture.get());
    int64_t mine = distance(frame, head, direction);
    // Declared before the lock_guard so it is destroyed after it: releasing the last reference to
    // a picture then happens outside the lock.
    std::vector<decodedpicture> gone;  // freed after the lock is let go
    std::lock_guard<std::mutex> hold(lock_);
    ++put_;
    // An entry already kept for this frame, picture or passover, is dropped first and its bytes
    // leave the total, so the loop below makes room for the new size only.
    if (auto old = frames_.find(frame); old != frames_.end()) {
        bytes_ -= old->second.bytes;
        gone.push_back(std::move(old->second.picture));
        frames_.erase(old);
    }
    while (bytes_ + size > budget_) {
        auto worst = frames_.end();
        // Entries with no bytes are passovers and free nothing, so they are skipped; on equal
        // distances the lowest frame stays worst, as only a strictly larger distance replaces it.
        for (auto it = frames_.begin(); it != frames_.end(); ++it)
            if (it->second.bytes > 0 &&
                (worst == frames_.end() || distance(it->first, head, direction) > distance(worst->first, head, direction)))
                worst = it;
        if (worst == frames_.end() || distance(worst->first, head, direction) <= mine)
            return false;
        bytes_ -= worst->second.bytes;
        gone.push_back(std::move(worst->second.picture));
        frames_.erase(worst);
    }
    frames_[frame] = entry{std::move(picture), size};
    bytes_ += size;
    peak_ = std::max(peak_, bytes_);
    return true;
}

void framecache::passover(int64_t frame)
{
    std::lock_guard<std::mutex> hold(lock_);
    frames_.try_emplace(frame);
}

void framecache::forgetpassovers()
{
    std::lock_guard<std::mutex> hold(lock_);
    std::erase_if(frames_, [](const auto& f) { return !f.second.picture; });
}

void framecache::trim(int64_t head, int direction, int64_t farthest)
{
    std::vector<decodedpicture> gone;  // freed after the lock is let go
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (distance(it->first, head, direction) > farthest) {
            bytes_ -= it->second.bytes;
            gone.push_back(std::move(it->second.picture));
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

int64_t framecache::nearestbetween(int64_t from, int64_t to) const
{
    std::lock_guard<std::mutex> hold(lock_);
    if (from <= to) {
        // Walks down from the last key not above `to`, stopping below `from`: with from 10, to 20
        // and pictures at 12 and 15 the answer is 15.
        for (auto it = frames_.upper_bound(to); it != frames_.begin();) {
            --it;
            if (it->first < from)
                break;
            if (it->second.picture)
                return it->first;
        }
        return -1;
    }
    // The reverse order walks up from `to`: with from 20, to 10 and the same pictures, 12.
    for (auto it = frames_.lower_bound(to); it != frames_.end() && it->first <= from; ++it)
        if (it->second.picture)
            return it->first;
    return -1;
}

size_t framecache::bytes() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return bytes_;
}

size_t framecache::peakbytes() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return peak_;
}

int64_t framecache::picturesput() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return put_;
}

}  // namespace vidrex
