#include "output/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace kestrova {
namespace {

constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kLongestComment = 0xFFFF;
constexpr std::size_t kPiece = 64 * 1024;

std::uint32_t Little(const char* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

bool ReadAt(std::ifstream& file, std::uint64_t offset, char* into, std::size_t size) {
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(into, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(file.gcount()) == size;
}

struct InflateEnd {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

}  // namespace

std::optional<ZipReader> ZipReader::Open(const std::filesystem::path& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot be read";
        return std::nullopt;
    }
    ZipReader zip(std::move(file));
    if (!zip.ReadDirectory(error))
        return std::nullopt;
    return zip;
}

bool ZipReader::ReadDirectory(std::string& error) {
    error = "not a zip file";
    file_.seekg(0, std::ios::end);
    const auto fileSize = static_cast<std::uint64_t>(file_.tellg());
    if (fileSize < kEndRecordSize)
        return false;
    const std::uint64_t tailSize =
        std::min<std::uint64_t>(fileSize, kEndRecordSize + kLongestComment);
    std::vector<char> tail(tailSize);
    if (!ReadAt(file_, fileSize - tailSize, tail.data(), tail.size()))
        return false;
    std::size_t end = tailSize - kEndRecordSize + 1;
    do {
        --end;
    } while (end > 0 && Little(&tail[end], 4) != kEndOfDirectory);
    if (Little(&tail[end], 4) != kEndOfDirectory)
        return false;
    const std::uint32_t entries = Little(&tail[end + 10], 2);
    const std::uint32_t directorySize = Little(&tail[end + 12], 4);
    const std::uint32_t directoryOffset = Little(&tail[end + 16], 4);
    if (std::uint64_t{directoryOffset} + directorySize > fileSize)
        return false;
    std::vector<char> directory(directorySize);
    if (!ReadAt(file_, directoryOffset, directory.data(), directory.size()))
        return false;
    std::size_t at = 0;
    for (std::uint32_t entry = 0; entry < entries; ++entry) {
        if (at + 46 > directory.size() || Little(&directory[at], 4) != kDirectoryEntry)
            return false;
        const char* record = &directory[at];
        Part part{static_cast<std::uint16_t>(Little(record + 10, 2)), Little(record + 16, 4),
                  Little(record + 20, 4), Little(record + 24, 4), Little(record + 42, 4)};
        const std::size_t nameSize = Little(record + 28, 2);
        const std::size_t skip = nameSize + Little(record + 30, 2) + Little(record + 32, 2);
        if (at + 46 + skip > directory.size())
            return false;
        parts_.emplace(std::string(record + 46, nameSize), part);
        at += 46 + skip;
    }
    error.clear();
    return true;
}

bool ZipReader::Read(const std::string& name, const std::function<void(std::string_view)>& take,
                     std::string& error, std::uint64_t limit) {
    const auto found = parts_.find(name);
    if (found == parts_.end()) {
        error = "it has no part " + name;
        return false;
    }
    const Part& part = found->second;
    error = "its part " + name + " is damaged";
    std::array<char, 30> header{};
    if (!ReadAt(file_, part.headerOffset, header.data(), header.size()) ||
        Little(header.data(), 4) != kLocalHeader)
        return false;
    if (part.method != 0 && part.method != Z_DEFLATED) {
        error = "its part " + name + " is compressed in an unknown way";
        return false;
    }
    if (part.size > limit) {
        error = "its part " + name + " is too large";
        return false;
    }
    const std::uint64_t dataStart =
        std::uint64_t{part.headerOffset} + 30 + Little(&header[26], 2) + Little(&header[28], 2);
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(dataStart));
    std::vector<char> input(kPiece);
    std::vector<char> output(kPiece);
    std::uint64_t left = part.compressedSize;
    std::uint64_t produced = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto hand = [&](const char* bytes, std::size_t size) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(size));
        take(std::string_view(bytes, size));
    };
    if (part.method == 0) {
        while (left > 0) {
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(left, kPiece));
            if (!ReadAt(file_, dataStart + (part.compressedSize - left), input.data(), size))
                return false;
            hand(input.data(), size);
            left -= size;
        }
        return crc == part.crc;
    }
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    const std::unique_ptr<z_stream, InflateEnd> inflating(&stream);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            if (left == 0)
                return false;  // cut short
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(left, kPiece));
            file_.read(input.data(), static_cast<std::streamsize>(size));
            if (static_cast<std::size_t>(file_.gcount()) != size)
                return false;
            left -= size;
            stream.next_in = reinterpret_cast<Bytef*>(input.data());
            stream.avail_in = static_cast<uInt>(size);
        }
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = static_cast<uInt>(output.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            return false;
        const std::size_t size = output.size() - stream.avail_out;
        produced += size;
        if (produced > limit) {
            error = "its part " + name + " is too large";
            return false;
        }
        if (size > 0)
            hand(output.data(), size);
    }
    return crc == part.crc;
}

}  // namespace kestrova
