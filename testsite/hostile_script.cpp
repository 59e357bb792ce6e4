// The hostile server's scripts: answers as steps, built the same on every platform (the Windows
// tests send them to the Linux side's server).
#include <string>
#include <utility>

#include "testsite/hostile_server.h"

namespace kestrova::testsite {
namespace {

using namespace std::chrono_literals;

HostileStep Send(std::string bytes) {
    return {HostileStep::Kind::Send, std::move(bytes), 0ms};
}
HostileStep Pause(std::chrono::milliseconds pause) {
    return {HostileStep::Kind::Pause, {}, pause};
}
HostileStep Reset() {
    return {HostileStep::Kind::Reset, {}, 0ms};
}

std::string ReasonText(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            // A code outside the list still gets a well-formed status line: 429 becomes "HTTP/1.1
            // 429 Status".
            return "Status";
    }
}

}  // namespace

// `length` is only announced, never compared with what is sent after it; ResetAfter and Trickle
// rely on that to announce a body that is not there yet.
std::string AnswerHead(int status, std::size_t length) {
    return "HTTP/1.1 " + std::to_string(status) + " " + ReasonText(status) +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(length) + "\r\nConnection: close\r\n\r\n";
}

HostileScript SiteAnswer() {
    return {{HostileStep::Kind::SitePage, {}, 0ms}};
}

HostileScript RawAnswer(std::string bytes) {
    // Nothing is added to the bytes, so a caller who wants a status line or headers must include
    // them.
    return {Send(std::move(bytes))};
}

HostileScript RawAnswerThenReset(std::string bytes) {
    // The pause lets the bytes reach the client before the reset can overtake them.
    return {Send(std::move(bytes)), Pause(200ms), Reset()};
}

HostileScript PlainAnswer(int status, const std::string& body) {
    return {Send(AnswerHead(status, body.size()) + body)};
}

HostileScript BusyAnswer(int status, const std::string& retryAfter) {
    const std::string body = "<h1>busy</h1>";
    std::string head = AnswerHead(status, body.size());
    // AnswerHead writes Content-Length in every head, so the search finds it, and inserting there
    // keeps the new line ahead of the blank line that ends the headers.
    head.insert(head.find("Content-Length:"), "Retry-After: " + retryAfter + "\r\n");
    return {Send(head + body)};
}

HostileScript ResetAfter(const std::string& body, std::size_t sentBytes) {
    // With a body of 100 bytes and sentBytes 40, the head says 100, 40 bytes go out, and the reset
    // follows 200 ms later. substr stops at the body's end, so a larger count sends the whole body
    // before the reset.
    return RawAnswerThenReset(AnswerHead(200, body.size()) + body.substr(0, sentBytes));
}

HostileScript ResetBeforeAnswer() {
    return {Reset()};
}

HostileScript Trickle(const std::string& body, std::chrono::milliseconds interval) {
    HostileScript script = {Send(AnswerHead(200, body.size()))};
    // Each byte takes a pause and a send, in that order, so the head goes out alone and n bytes
    // take n intervals in 2n + 1 steps.
    for (char c : body) {
        script.push_back(Pause(interval));
        script.push_back(Send(std::string(1, c)));
    }
    return script;
}

HostileScript Silence() {
    return {Pause(std::chrono::hours(24))};
}

HostileScript EndlessHeaders(std::chrono::milliseconds interval) {
    HostileScript script = {Send("HTTP/1.1 200 OK\r\n")};
    // The script is built in full beforehand, so it needs a finite count: at 20 s a line, 10,000
    // lines last over 55 hours. None of them is the blank line that would end the headers.
    for (int i = 0; i < 10'000; ++i) {
        script.push_back(Pause(interval));
        script.push_back(Send("X-Still-Working: " + std::to_string(i) + "\r\n"));
    }
    return script;
}

}  // namespace kestrova::testsite
