#pragma once

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Looks for marker texts in the writable memory of this very process (/proc/self/maps and
// /proc/self/mem), in UTF-8 and in UTF-16 (the form a QString holds).
//
// The scan must never meet its own copy of a marker: markers are kept with every bit inverted,
// and each is put together at run time in a buffer of its own, wiped when it goes. A marker is a
// prefix (which alone is no marker), a tag letter, two digits and a fixed end.
class MarkerScan {
public:
    static constexpr qsizetype Length = 12;

    struct Found {
        bool utf8 = false;
        bool utf16 = false;
        bool any() const { return utf8 || utf16; }
    };

    class Marker {
    public:
        Marker(MarkerScan& scan, char tag, int number)
        {
            size_t at = 0;
            for (const char c : scan.m_prefix) m_bytes[at++] = c;
            m_bytes[at++] = tag;
            m_bytes[at++] = char('0' + number / 10 % 10);
            m_bytes[at++] = char('0' + number % 10);
            for (const char c : {'x', 'R', '4'}) m_bytes[at++] = c;
            m_index = scan.lookFor(bytes());
        }
        ~Marker() { sodium_memzero(m_bytes.data(), m_bytes.size()); }
        Marker(const Marker&) = delete;
        Marker& operator=(const Marker&) = delete;

        QByteArrayView bytes() const { return {m_bytes.data(), Length}; }
        // The marker as a text: its only other copy, for the caller to hand over.
        QString text() const { return QString::fromLatin1(bytes()); }
        // Its place in what Scan answers.
        int index() const { return m_index; }

    private:
        std::array<char, size_t(Length)> m_bytes{};
        int m_index = -1;
    };

    // The prefix: six letters or digits.
    explicit MarkerScan(QByteArray prefix) : m_prefix(prefix.left(Length - 6))
    {
        for (const char c : m_prefix) m_prefix16.append(c).append('\0');
    }

    // Makes the marker of a tag and a number (0 to 99) and looks for it from now on.
    Marker Add(char tag, int number) { return Marker(*this, tag, number); }

    // Looks for a value the program made (a generated password, say) from now on: Length
    // bytes that start with the prefix. Its place in what Scan answers; -1 for another value.
    // The caller wipes its own copy.
    int LookFor(QByteArrayView value)
    {
        if (value.size() != Length || !value.startsWith(m_prefix)) return -1;
        return lookFor(value);
    }

    // Where each marker is in memory now. The scan takes nothing from the heap until it is
    // done: a block it took could be one that held a marker, and overwrite it.
    std::vector<Found> Scan()
    {
        std::fill(m_found.begin(), m_found.end(), Found{});
        // Its buffers are mapped before the memory map is read and left out of the scan; the
        // one it reads into is emptied after each piece, so it never keeps a copy of a marker.
        void* mapped = mmap(nullptr, Chunk + MapsBytes, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return m_found;
        auto* buffer = static_cast<unsigned char*>(mapped);
        char* maps = static_cast<char*>(mapped) + Chunk;
        const size_t mapsSize = readMaps(maps);
        const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
        if (mem >= 0) {
            const uintptr_t own = uintptr_t(mapped);
            for (char* line = maps; line < maps + mapsSize;) {
                char* end = static_cast<char*>(std::memchr(line, '\n', maps + mapsSize - line));
                if (end == nullptr) end = maps + mapsSize;
                *end = '\0';
                Region region{};
                if (writable(line, region) && !(region.start <= own && own < region.end))
                    scanRegion(mem, region, buffer);
                line = end + 1;
            }
            close(mem);
        }
        munmap(mapped, Chunk + MapsBytes);
        return m_found;
    }

    // Where the marker is in memory now: the start of each copy, UTF-8 or UTF-16, up to a
    // hundred of them. Like Scan, it takes nothing from the heap until it is done.
    std::vector<const void*> Places(int marker)
    {
        std::fill(m_found.begin(), m_found.end(), Found{});
        m_places = static_cast<const void**>(mmap(nullptr, MaxPlaces * sizeof(void*),
                                                  PROT_READ | PROT_WRITE,
                                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (m_places == MAP_FAILED) {
            m_places = nullptr;
            return {};
        }
        m_placesOf = marker;
        m_placeCount = 0;
        Scan();
        std::vector<const void*> places(m_places, m_places + m_placeCount);
        munmap(static_cast<void*>(m_places), MaxPlaces * sizeof(void*));
        m_places = nullptr;
        m_placesOf = -1;
        // The pieces overlap: a copy in the overlap is met twice.
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        return places;
    }

    // Which markers the `size` bytes at `at` hold now, read from outside the program's own
    // reach: the block may have been freed since, and is only read, never touched.
    std::vector<Found> ScanAt(const void* at, size_t size)
    {
        std::fill(m_found.begin(), m_found.end(), Found{});
        size = std::min(size, Chunk);
        void* mapped =
            mmap(nullptr, Chunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return m_found;
        auto* buffer = static_cast<unsigned char*>(mapped);
        const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
        if (mem >= 0) {
            const ssize_t read = pread(mem, buffer, size, off_t(uintptr_t(at)));
            if (read > 0) {
                match(buffer, size_t(read), m_prefix, 1, &Found::utf8);
                match(buffer, size_t(read), m_prefix16, 2, &Found::utf16);
                std::memset(buffer, 0, size_t(read));
            }
            close(mem);
        }
        munmap(mapped, Chunk);
        return m_found;
    }

    // Whether the bytes at `at` are now those kept in `inverted` with every bit inverted (so
    // that a scan never meets the caller's copy), up to 256 of them. Read like ScanAt: the block
    // may have been freed since. Nothing is taken from the heap.
    static bool Holds(const void* at, QByteArrayView inverted)
    {
        std::array<unsigned char, 256> read{};
        if (inverted.isEmpty() || inverted.size() > qsizetype(read.size())) return false;
        const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
        if (mem < 0) return false;
        const ssize_t got = pread(mem, read.data(), size_t(inverted.size()), off_t(uintptr_t(at)));
        close(mem);
        bool same = got == ssize_t(inverted.size());
        for (ssize_t i = 0; same && i < got; ++i) {
            same = read[size_t(i)] == static_cast<unsigned char>(~inverted[qsizetype(i)]);
        }
        sodium_memzero(read.data(), read.size());
        return same;
    }

private:
    int lookFor(QByteArrayView marker)
    {
        QByteArray inverted(Length, '\0');
        for (qsizetype at = 0; at < Length; ++at) inverted[at] = char(~marker[at]);
        m_inverted << inverted;
        m_found.emplace_back();
        return int(m_inverted.size()) - 1;
    }

    static constexpr size_t Chunk = size_t(1) << 20;
    static constexpr size_t MaxPlaces = 100;
    static constexpr size_t MapsBytes = size_t(16) << 20;
    // Larger regions are a sanitizer's shadow, reserved rather than used.
    static constexpr uintptr_t LargestRegion = uintptr_t(1) << 32;

    struct Region {
        uintptr_t start, end;
    };

    static size_t readMaps(char* into)
    {
        const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        if (maps < 0) return 0;
        size_t size = 0;
        while (size < MapsBytes - 1) {
            const ssize_t got = read(maps, into + size, MapsBytes - 1 - size);
            if (got <= 0) break;
            size += size_t(got);
        }
        close(maps);
        return size;
    }

    // "start-end perms ...": a region that can be read and written, and is not too large.
    static bool writable(const char* line, Region& region)
    {
        char* rest = nullptr;
        region.start = uintptr_t(std::strtoull(line, &rest, 16));
        if (rest == nullptr || *rest != '-') return false;
        region.end = uintptr_t(std::strtoull(rest + 1, &rest, 16));
        if (rest == nullptr || rest[0] != ' ' || rest[1] != 'r' || rest[2] != 'w') return false;
        return region.end > region.start && region.end - region.start <= LargestRegion;
    }

    void scanRegion(int mem, const Region& region, unsigned char* buffer)
    {
        // Pieces overlap, so a marker across a boundary is met whole in the next piece.
        const size_t overlap = size_t(2 * Length);
        for (uintptr_t at = region.start; at < region.end; at += Chunk - overlap) {
            const size_t want = size_t(std::min<uintptr_t>(Chunk, region.end - at));
            const ssize_t read = pread(mem, buffer, want, off_t(at));
            if (read > 0) {
                m_base = at;
                match(buffer, size_t(read), m_prefix, 1, &Found::utf8);
                match(buffer, size_t(read), m_prefix16, 2, &Found::utf16);
                m_base = 0;
                std::memset(buffer, 0, size_t(read));
            }
            if (at + want >= region.end) break;
        }
    }

    // Every place of the prefix, in characters of `width` bytes, followed by a whole marker.
    void match(const unsigned char* bytes, size_t size, const QByteArray& prefix, size_t width,
               bool Found::*form)
    {
        const size_t whole = size_t(Length) * width;
        const unsigned char* from = bytes;
        while (size_t(from - bytes) + whole <= size) {
            const void* hit = memmem(from, size - size_t(from - bytes), prefix.constData(),
                                     size_t(prefix.size()));
            if (hit == nullptr) return;
            const auto* start = static_cast<const unsigned char*>(hit);
            if (size_t(start - bytes) + whole > size) return;
            for (qsizetype marker = 0; marker < m_inverted.size(); ++marker) {
                if (!matches(start, width, m_inverted[marker])) continue;
                m_found[size_t(marker)].*form = true;
                if (marker == m_placesOf && m_places != nullptr && m_placeCount < MaxPlaces) {
                    m_places[m_placeCount++] =
                        reinterpret_cast<const void*>(m_base + uintptr_t(start - bytes));
                }
            }
            from = start + 1;
        }
    }

    bool matches(const unsigned char* at, size_t width, const QByteArray& inverted) const
    {
        for (qsizetype c = 0; c < Length; ++c) {
            if (at[size_t(c) * width] != static_cast<unsigned char>(~inverted[c])) return false;
            if (width == 2 && at[size_t(c) * 2 + 1] != 0) return false;
        }
        return true;
    }

    QByteArray m_prefix;
    QByteArray m_prefix16;
    QList<QByteArray> m_inverted;
    std::vector<Found> m_found;
    // Places: which marker, where its places go, how many, and where the piece read lies.
    int m_placesOf = -1;
    const void** m_places = nullptr;
    size_t m_placeCount = 0;
    uintptr_t m_base = 0;
};
