#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "dexvelin/internal/RuntimeError.h"
#include "dexvelin/internal/SvgOutput.h"

namespace qx::test {

// What the SVG writer wrote, kept in memory; can be told to fail after some bytes or when
// the file is completed.
struct SvgSink {
    std::string bytes;      // everything written so far
    std::string committed;  // the file as completed
    int commits = 0;
    int discards = 0;
    std::size_t failAfterBytes = static_cast<std::size_t>(-1);
    bool failAtCommit = false;
};

class MemorySvgOutput final : public qx::dexvelin::SvgOutput {
public:
    explicit MemorySvgOutput(SvgSink& sink) : m_sink(sink) {}
    void Write(std::string_view bytes) override {
        if (m_sink.bytes.size() + bytes.size() > m_sink.failAfterBytes)
            throw qx::dexvelin::RuntimeError(qx::dexvelin::ErrorCode::PathFileAccess, "Disk full");
        m_sink.bytes.append(bytes);
    }
    void Commit() override {
        if (m_sink.failAtCommit)
            throw qx::dexvelin::RuntimeError(qx::dexvelin::ErrorCode::PathFileAccess, "Close failed");
        m_sink.committed = m_sink.bytes;
        ++m_sink.commits;
    }
    void Discard() noexcept override { ++m_sink.discards; }

private:
    SvgSink& m_sink;
};

inline qx::dexvelin::SvgOutputFactory MemoryOutputs(SvgSink& sink) {
    return [&sink](const std::string&) {
        sink.bytes.clear();
        return std::make_unique<MemorySvgOutput>(sink);
    };
}

}  // namespace qx::test
