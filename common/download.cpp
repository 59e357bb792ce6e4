#include "common/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>

namespace kestrova {
namespace {

constexpr std::size_t kBlockSize = 1000;
constexpr long kMaxRedirects = 10;
constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 6.2; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/52.0.2743.116 Safari/537.36 Edge/15.15063";
constexpr const char* kRequestHeaders[] = {
    "Accept: text/html, application/xhtml+xml, image/jxr, */*",
    "Accept-Language: ja-JP",
    "Connection: Keep-Alive",
    "Content-Encoding: gzip",
};

using Clock = std::chrono::steady_clock;

void EnsureCurlInitialised() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;  // a failed init shows up as a failed curl_easy_init below
}

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistCleanup>;

// Stores the body as the site's text: in 1000-byte blocks counted from the body's start, each
// block cut at its first NUL byte. The file is created when the first body byte arrives.
class BlockFileWriter {
  public:
    explicit BlockFileWriter(std::filesystem::path path) : path_(std::move(path)) {}

    // Takes the next bytes of the body; false once they exceed `maxBytes` in total.
    bool Take(std::string_view bytes, std::int64_t maxBytes) {
        const auto room = static_cast<std::size_t>(std::max<std::int64_t>(0, maxBytes - received_));
        const bool fits = bytes.size() <= room;
        bytes = bytes.substr(0, std::min(bytes.size(), room));
        if (!bytes.empty() && !opened_)
            Open();
        while (!bytes.empty()) {
            const std::size_t inBlock = static_cast<std::size_t>(received_ % kBlockSize);
            const std::size_t take = std::min(bytes.size(), kBlockSize - inBlock);
            if (inBlock == 0)
                blockCut_ = false;
            if (!blockCut_)
                Store(bytes.substr(0, take));
            received_ += static_cast<std::int64_t>(take);
            bytes.remove_prefix(take);
        }
        return fits;
    }

    // After a complete transfer: an empty body still leaves an (empty) file.
    void FinishComplete() {
        if (!opened_)
            Open();
        Close();
    }

    void Close() {
        if (file_.is_open()) {
            file_.close();
            writeFailed_ = writeFailed_ || file_.fail();
        }
    }

    bool Opened() const { return opened_; }
    bool CreateFailed() const { return createFailed_; }
    bool WriteFailed() const { return writeFailed_; }

  private:
    void Open() {
        opened_ = true;
        file_.open(path_, std::ios::binary | std::ios::trunc);
        createFailed_ = !file_.is_open();  // the body is still read; its writes go nowhere
    }

    // Writes the bytes up to the first NUL; a NUL drops the rest of the current block.
    void Store(std::string_view part) {
        const std::size_t nul = part.find('\0');
        if (nul != std::string_view::npos) {
            part = part.substr(0, nul);
            blockCut_ = true;
        }
        if (!file_.is_open() || part.empty())
            return;
        file_.write(part.data(), static_cast<std::streamsize>(part.size()));
        writeFailed_ = writeFailed_ || file_.fail();
    }

    std::filesystem::path path_;
    std::ofstream file_;
    std::int64_t received_ = 0;
    bool blockCut_ = false;
    bool opened_ = false;
    bool createFailed_ = false;
    bool writeFailed_ = false;
};

// What the transfer callbacks share: the body writer and the stall watch.
struct Transfer {
    BlockFileWriter writer;
    DownloadLimits limits;
    Clock::time_point lastByte = Clock::now();
};

// The transfer callbacks, kept together: body bytes, header bytes and the stall watch.
extern "C" {
static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.lastByte = Clock::now();
    const std::size_t n = size * count;
    // Returning less than was handed over ends the transfer: the body went above the cap.
    return transfer.writer.Take({data, n}, transfer.limits.maxBodyBytes) ? n : 0;
}

static std::size_t OnHeader(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->lastByte = Clock::now();
    return size * count;
}

static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& transfer = *static_cast<Transfer*>(user);
    return Clock::now() - transfer.lastByte > transfer.limits.stallTimeout ? 1 : 0;
}
}

HeaderList MakeRequestHeaders() {
    HeaderList list;
    for (const char* line : kRequestHeaders) {
        curl_slist* extended = curl_slist_append(list.get(), line);
        if (extended == nullptr)
            return {};
        (void)list.release();
        list.reset(extended);
    }
    return list;
}

bool Configure(CURL* handle, const std::string& url, curl_slist* headers, Transfer& transfer) {
    const auto connectMs = static_cast<long>(transfer.limits.connectTimeout.count());
    const CURLcode results[] = {
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str()),
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L),
        curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent),
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers),
        curl_easy_setopt(handle, CURLOPT_PROXY, ""),  // no proxy taken from the environment
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https"),
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"),
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L),
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects),
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, connectMs),
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(transfer.limits.maxBodyBytes)),
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &OnBody),
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer),
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &OnHeader),
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer),
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &OnProgress),
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer),
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L),
    };
    return std::all_of(std::begin(results), std::end(results),
                       [](CURLcode rc) { return rc == CURLE_OK; });
}

// The caller must never read an earlier page as this one's: no body, no file.
DownloadStatus FailedWithoutFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec))
        std::filesystem::remove(path, ec);
    return DownloadStatus::FailedBeforeBody;
}

}  // namespace

DownloadStatus DownloadToFile(const std::string& url, const std::filesystem::path& path,
                              const DownloadLimits& limits) {
    EnsureCurlInitialised();
    EasyHandle handle(curl_easy_init());
    HeaderList headers = MakeRequestHeaders();
    Transfer transfer{BlockFileWriter(path), limits};
    if (!handle || !headers || !Configure(handle.get(), url, headers.get(), transfer))
        return FailedWithoutFile(path);

    const CURLcode rc = curl_easy_perform(handle.get());
    if (rc == CURLE_OK)
        transfer.writer.FinishComplete();
    else
        transfer.writer.Close();

    if (!transfer.writer.Opened() || transfer.writer.CreateFailed())
        return FailedWithoutFile(path);
    // A local write failure is not the site's: the caller must not take it for a bad answer.
    if (transfer.writer.WriteFailed())
        return DownloadStatus::StoreFailed;
    if (rc != CURLE_OK)
        return DownloadStatus::FailedDuringBody;
    return DownloadStatus::Complete;
}

}  // namespace kestrova
