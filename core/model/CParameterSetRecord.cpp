/*
 * Writes a parameter set to a stream and reads it back as four sections in a fixed order: a header
 * of named attributes, a slot count, one record per slot, and the CSubject part. Restore has to
 * read them in just the order Store writes them. It fills a temporary set, with TakeHeader
 * applying the header, and moves the values over after the subject part has been read too.
 */
#include "core/model/CParameterSet.h"

#include "core/model/internal/AttributeRecord.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <memory>

using namespace qx::model;

namespace {

constexpr std::size_t kMaxHeaderEntries = 16;
constexpr std::size_t kMaxParameterRecord = 65536;

}  // namespace

void CParameterSet::Store(COStream& os)
{
    if (IsWriteNothing()) {
        CSubject::Store(os);
        return;
    }
    AttributeList header;
    header.emplace_back("ElementType", m_parameterClass);
    header.emplace_back("Comment", m_comment);
    header.emplace_back("LaserType", m_laserType);
    header.emplace_back("ManualMode", m_bManualMode ? "1" : "0");
    if (HasUuid())
        header.emplace_back("UUID", GetUuid());
    WriteAttributeBlock(os, header);
    os.WriteUInt(static_cast<uint32_t>(m_parameters.size())).WriteChar(':');
    // Empty slots are written as well, as "-:", so that every parameter keeps its position: three
    // slots with the middle one empty still give a count of 3.
    for (const auto& parameter : m_parameters) {
        if (parameter) {
            // Each parameter record with its length, so that a cut record shows.
            // Records are small: a stack buffer first, a growing one if it fills.
            char buffer[8192];
            std::string_view bytes;
            COStream small(buffer, sizeof buffer);
            parameter->Store(small);
            // Declared outside the branch because bytes is only a view: the stream that owns the
            // text must live until WriteBytes below.
            std::unique_ptr<COStream> large;
            if (small.fail()) {
                large = std::make_unique<COStream>();
                parameter->Store(*large);
                bytes = large->GetText();
            } else {
                bytes = small.GetText();
            }
            os.WriteString(parameter->GetClassName()).WriteChar(':');
            os.WriteUInt(static_cast<uint32_t>(bytes.size())).WriteChar(':');
            os.WriteBytes(bytes.data(), bytes.size());
        } else {
            os.WriteString("-:");
        }
    }
    CSubject::Store(os);
}

void CParameterSet::Restore(CIStream& is)
{
    AttributeList header;
    if (!ReadAttributeBlock(is, header, kMaxHeaderEntries, kMaxText))
        return;
    // Read into a fresh set first, so that a bad record changes nothing here.
    CParameterSet fresh(GetDatabase());
    if (!fresh.TakeHeader(header)) {
        is.setstate(CIStream::failbit);
        return;
    }
    std::size_t count = 0;
    // The count is read against kMaxLevels before the resize, which allocates a slot for each.
    if (!ReadCount(is, kMaxLevels, count))
        return;
    fresh.m_parameters.resize(count);
    std::string className;
    for (std::size_t i = 0; i < count; ++i) {
        if (!is.ReadToken(className, ':', 64)) {
            is.setstate(CIStream::failbit);
            return;
        }
        // The resize above already left a null pointer in this slot.
        if (className == "-")
            continue;
        std::unique_ptr<PParameter> parameter;
        // The class has to equal the ElementType from the header, so TakeHeader must have run
        // first. Any other name leaves the pointer null and fails the whole read.
        if (className == fresh.m_parameterClass)
            parameter = fresh.NewParameter();
        if (!parameter) {
            is.setstate(CIStream::failbit);
            return;
        }
        std::size_t length = 0;
        std::string bytes;
        if (!ReadCount(is, kMaxParameterRecord, length) || !is.ReadBytes(bytes, length)) {
            is.setstate(CIStream::failbit);
            return;
        }
        CIStream record(bytes);
        parameter->Restore(record);
        // The record must be used up exactly: if its length says 100 bytes and the parameter reads
        // only 90, the read fails.
        if (record.fail() || !record.AtEnd()) {
            is.setstate(CIStream::failbit);
            return;
        }
        // The index is the slot position from 0, empty slots included: with slot 1 empty, the next
        // parameter gets index 2.
        parameter->SetIndex(static_cast<uint16_t>(i));
        fresh.m_parameters[i] = std::move(parameter);
    }
    CSubject::Restore(is);
    if (is.fail())
        return;
    m_parameterClass = std::move(fresh.m_parameterClass);
    m_comment = std::move(fresh.m_comment);
    m_laserType = std::move(fresh.m_laserType);
    m_bManualMode = fresh.m_bManualMode;
    m_bChanged = false;
    m_iActualIndex = 1;
    SetUuid(fresh.GetUuid());
    m_parameters = std::move(fresh.m_parameters);
}

// Entries may come in any order, and one left out keeps the value the set already has. An unknown
// name or a refused value stops midway with the earlier entries applied, which is why Restore
// calls this on its temporary set.
bool CParameterSet::TakeHeader(const AttributeList& header)
{
    for (const auto& [name, value] : header) {
        if (name == "ElementType") {
            if (!SetParameterClass(value))
                return false;
        } else if (name == "Comment") {
            m_comment = value;
        } else if (name == "LaserType") {
            m_laserType = value;
        } else if (name == "ManualMode") {
            if (value != "0" && value != "1")
                return false;
            m_bManualMode = value == "1";
        } else if (name == "UUID") {
            // Shorter and empty texts pass here; one longer than kUuidLength or holding a NUL byte
            // is refused.
            if (value.size() > kUuidLength || value.find('\0') != std::string::npos)
                return false;
            SetUuid(value);
        } else {
            return false;
        }
    }
    return true;
}
