#include "ctrlsim/SimMarkData.h"

#include "ctrlsim/SimText.h"

namespace qx::sim {

namespace {

struct CommandInfo {
    std::uint32_t code;
    int arguments;
    const char* name;
};

// Command byte -> argument words and name; the low 16 bits of the word are its own argument.
constexpr CommandInfo kCommands[] = {
    {0x1C, 0, "control"}, {0x41, 0, "end"},    {0x42, 2, "jump"},      {0x45, 0, "parameter"},
    {0x46, 2, "mark"},    {0x47, 2, "last"},   {0x48, 1, "wait"},      {0x49, 5, "block"},
    {0x51, 0, "flag"},    {0x52, 0, "endjob"}, {0x54, 0, "layer"},
};

const CommandInfo* FindCommand(std::uint32_t code)
{
    for (const auto& c : kCommands)
        if (c.code == code)
            return &c;
    return nullptr;
}

std::string Signed(std::uint32_t word)
{
    // Coordinates are 24-bit two's complement values.
    std::int32_t v = static_cast<std::int32_t>(word & 0xFFFFFF);
    if (v & 0x800000)
        v -= 0x1000000;
    return NumberText(v);
}

}  // namespace

SimMarkData::Result SimMarkData::Feed(std::string_view bytes)
{
    Result result;
    m_pending.append(bytes);
    std::size_t at = 0;
    for (; at + 4 <= m_pending.size(); at += 4) {
        if (m_pending[at] != 0) {
            result.error = "marking data word without its zero byte";
            m_pending.clear();
            return result;
        }
        const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(m_pending[at + i])); };
        const std::uint32_t word = (b(1) << 16) | (b(2) << 8) | b(3);
        Step step = Word(word);
        if (!step.text.empty() || step.jobEnded || step.jobStarted)
            result.steps.push_back(std::move(step));
    }
    m_pending.erase(0, at);
    return result;
}

SimMarkData::Step SimMarkData::Word(std::uint32_t word)
{
    Step step;
    if (m_arguments > 0) {
        m_args.push_back(word);
        if (--m_arguments > 0)
            return step;
        const CommandInfo* info = FindCommand(m_command >> 16);
        step.text = info->name;
        if (info->arguments == 2)
            step.text += " " + Signed(m_args[0]) + " " + Signed(m_args[1]);
        else
            for (std::uint32_t a : m_args)
                step.text += " " + NumberText(a);
        return step;
    }
    const CommandInfo* info = FindCommand(word >> 16);
    // The host closes its data with an end word after the job's end: the end of what it
    // sends, which starts no job (a direct marking's "endjob 0", "end 0" is one marking).
    const bool endOfData = info && info->code == 0x41 && !m_inJob;
    if (!m_inJob && !endOfData) {
        m_inJob = true;
        step.jobStarted = true;
    }
    if (!info) {
        step.text = "unknown " + NumberText(word);
        return step;
    }
    if (info->arguments > 0) {
        m_command = word;
        m_arguments = info->arguments;
        m_args.clear();
        return step;
    }
    step.text = std::string(info->name) + " " + NumberText(word & 0xFFFF);
    if (info->code == 0x52) {
        step.jobEnded = true;
        m_inJob = false;
    }
    return step;
}

}  // namespace qx::sim
