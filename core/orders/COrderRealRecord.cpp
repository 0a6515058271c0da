/*
 * Saves and loads the data of COrderReal as fields ended by ':'. Store writes a single layout, V7,
 * while Restore also takes V1 to V6 and records without a tag. ReadRecord first pulls the fields
 * through a RecordReader into a RecordFields, and Restore moves them into the order only when all
 * of them were good. Store and ReadRecord rely on the same field order, so a change to one needs
 * its match in the other.
 */
#include "core/orders/COrderReal.h"

#include "core/model/CParameterSet.h"
#include "core/orders/internal/OrderText.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"

#include <cstdio>
#include <limits>
#include <new>

namespace {

constexpr std::size_t kFirstFieldMax = 29;
constexpr std::size_t kLengthFieldMax = 7;
constexpr std::size_t kNumberFieldMax = 39;
// Several-set names are read to the next ':' whatever their length.
constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max() / 2;

// The byte count in front lets the text itself hold a ':'. "ab:c" is written as 4:ab:c: and an
// empty text as 0:: with nothing between the colons.
void WriteText(COStream& os, const std::string& text)
{
    os.WriteUInt(static_cast<std::uint32_t>(text.size())).WriteChar(':').WriteString(text).WriteChar(':');
}

// Everything a record holds, collected before the order changes.
struct RecordFields {
    // 0 stands for a record without a tag. The has flags below tell Restore which values this
    // layout carried; the order keeps its present values for the others.
    int version = 0;
    std::string templateName;
    std::string parameterName;
    std::int32_t count = 0;
    std::vector<std::string> setNames;
    bool hasGeometry = false;  // width, height
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool hasRotation = false;
    float rotation = 0.0f;
    bool hasPosition = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool hasScales = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::string configName;
};

// Reads fields with an error that sticks: after a failed Check, m_ok stays false and Field reads
// nothing more. Callers can therefore chain reads with || and leave at the first failure.
class RecordReader {
public:
    explicit RecordReader(CIStream& is) : m_is(is) {}

    bool Field(std::string& out, std::size_t maxLen)
    {
        if (!m_ok)
            return false;
        m_is.ReadToken(out, ':', maxLen);
        return Check(!m_is.fail());
    }

    bool Int(std::int32_t& value)
    {
        std::string text;
        return Field(text, kNumberFieldMax) && Check(qx::order::ParseInt(text, value));
    }

    bool Float(float& value)
    {
        std::string text;
        return Field(text, kNumberFieldMax) && Check(qx::order::ParseFloat(text, value));
    }

    // Length field, then that many bytes and ':'.
    bool Text(std::string& out)
    {
        std::string lengthText;
        if (!Field(lengthText, kLengthFieldMax))
            return false;
        return TextOfLength(lengthText, out);
    }

    bool TextOfLength(const std::string& lengthText, std::string& out)
    {
        std::int32_t length = 0;
        // A sign is refused before parsing, so the length cannot be negative when it is cast to
        // size_t below.
        if (!Check(!lengthText.empty() && lengthText.front() != '-' && lengthText.front() != '+' &&
                   qx::order::ParseInt(lengthText, length)))
            return false;
        m_is.ReadBytes(out, static_cast<std::size_t>(length));
        if (!Check(!m_is.fail()))
            return false;
        m_is.Expect(':');
        return Check(!m_is.fail());
    }

    bool Check(bool good)
    {
        if (!good) {
            m_ok = false;
            m_is.setstate(qx::StreamState::failbit);
        }
        return good;
    }

    bool Ok() const { return m_ok; }

private:
    CIStream& m_is;
    bool m_ok = true;
};

bool ReadRecord(CIStream& is, bool withNames, RecordFields& f)
{
    RecordReader r(is);
    std::string first;
    // This is either the version tag or, in a record without one, the length of the template name,
    // hence the wider limit; the untagged branch checks the shorter one afterwards.
    if (!r.Field(first, kFirstFieldMax))
        return false;
    std::string templateLength;
    if (!first.empty() && first.front() == 'V') {
        // Only the tags the writer ever made.
        static constexpr const char* kTags[] = {"V1", "V2", "V3", "V4", "V5", "V6", "V7"};
        f.version = 0;
        for (int i = 0; i < 7; ++i)
            if (first == kTags[i])
                f.version = i + 1;
        // A tag outside the table, such as V8, has left the version at 0 and ends the read here.
        if (!r.Check(f.version != 0))
            return false;
        if (!r.Field(templateLength, kLengthFieldMax))
            return false;
    } else {
        f.version = 0;
        if (!r.Check(first.size() <= kLengthFieldMax))
            return false;
        templateLength = first;
    }
    if (!r.TextOfLength(templateLength, f.templateName) || !r.Text(f.parameterName))
        return false;
    const int v = f.version;
    if (v == 7) {
        if (!r.Int(f.count) || !r.Check(f.count >= 0))
            return false;
        // Store writes the count even without a database but then leaves the names out. withNames
        // has to match that, or names and position fields would be taken for each other.
        if (withNames)
            for (std::int32_t i = 0; i < f.count; ++i) {
                std::string setName;
                if (!r.Field(setName, kUnlimited))
                    return false;
                f.setNames.push_back(std::move(setName));
            }
    }
    std::int32_t ignored = 0;
    // Up to V3 a record has two unused numbers, the size and the rotation; V4 has none of these;
    // V5 brings position and rotation, V6 adds the scales.
    if (v <= 3) {
        f.hasGeometry = f.hasRotation = true;
        if (!r.Int(ignored) || !r.Int(ignored) || !r.Int(f.width) || !r.Int(f.height) || !r.Float(f.rotation))
            return false;
    }
    if (v >= 5) {
        f.hasPosition = f.hasRotation = true;
        if (!r.Int(f.x) || !r.Int(f.y) || !r.Float(f.rotation))
            return false;
    }
    if (v >= 6) {
        f.hasScales = true;
        if (!r.Float(f.scaleX) || !r.Float(f.scaleY))
            return false;
    }
    if (v >= 1) {
        if (!r.Text(f.configName))
            return false;
        // This number is dropped, but it must be consumed to reach what follows it, which in V3 is
        // the position.
        if (v >= 2 && v <= 6 && !r.Int(ignored))
            return false;
        if (v == 3) {
            f.hasPosition = true;
            if (!r.Int(f.x) || !r.Int(f.y))
                return false;
        }
    } else {
        f.configName = COrderReal::kDefaultConfigName;
    }
    return r.Ok();
}

}  // namespace

void COrderReal::Store(COStream& os)
{
    // WriteText needs a string to refer to, so missing names become empty ones, in the order
    // itself and not just in the record.
    if (!m_pTemplateName)
        m_pTemplateName.emplace();
    if (!m_pParameterName)
        m_pParameterName.emplace();
    if (!m_pConfigName)
        m_pConfigName.emplace();

    os.WriteString("V7:");
    WriteText(os, *m_pTemplateName);
    WriteText(os, *m_pParameterName);

    const std::size_t nameCount = m_pParameterSetNames ? m_pParameterSetNames->size() : 0;
    bool fromNames = false;
    std::size_t count = 0;
    // The resolved sets give the count, and the name list takes over only when there are none.
    // Outside this mode the count is 0, which makes Restore switch the mode off.
    if (m_bMultiParameterSetMode) {
        count = m_ParameterSets.size();
        if (count == 0) {
            count = nameCount;
            fromNames = true;
        }
    }
    os.WriteUInt(static_cast<std::uint32_t>(count)).WriteChar(':');
    if (CPerDatabase* db = GetDatabase()) {
        for (std::size_t i = 0; i < count; ++i) {
            std::string setName;
            std::string category;
            // fromNames is tested first because m_ParameterSets is empty in that case and must not
            // be indexed. A null set, or one the database does not find, falls back to the listed
            // name at the same index, or to an empty name past the end of that list.
            if (fromNames || !m_ParameterSets[i] || !db->FindEntryName(m_ParameterSets[i], category, setName))
                setName = i < nameCount ? (*m_pParameterSetNames)[i] : std::string();
            // An empty name, or one the reader would cut at its ':', keeps its
            // place as one empty field so the fields after it stay where they are.
            if (setName.empty() || setName.find(':') != std::string::npos) {
                std::printf("COrderReal::Store IndexPSet not found %zu\n", i);
                std::fflush(stdout);
                setName.clear();
            }
            os.WriteString(setName).WriteChar(':');
        }
    }
    os.WriteInt(m_iX).WriteChar(':').WriteInt(m_iY).WriteChar(':');
    os.WriteFloat(m_fRotation).WriteChar(':').WriteFloat(m_fScaleX).WriteChar(':').WriteFloat(m_fScaleY).WriteChar(':');
    WriteText(os, *m_pConfigName);
    POrder::Store(os);
}

void COrderReal::Restore(CIStream& is)
{
    // Both flags are cleared before reading, so they are off even after a failed read.
    m_bPrepared = 0;
    m_bValuesPinned = 0;
    RecordFields fields;
    bool read = false;
    // A length field can ask for more memory than there is; that counts as a bad record.
    try {
        read = ReadRecord(is, GetDatabase() != nullptr, fields);
    } catch (const std::bad_alloc&) {
        read = false;
    }
    if (!read) {
        // A cut or garbled record changes nothing of the order.
        is.setstate(qx::StreamState::failbit);
        return;
    }
    m_pTemplateName = std::move(fields.templateName);
    m_pParameterName = std::move(fields.parameterName);
    if (fields.version == 7) {
        SetMultiParameterSetMode(fields.count > 0);
        for (std::string& setName : fields.setNames)
            AddParameterSetName(std::move(setName));
    }
    if (fields.hasGeometry) {
        m_iWidth = fields.width;
        m_iHeight = fields.height;
    }
    if (fields.hasRotation)
        m_fRotation = fields.rotation;
    if (fields.hasPosition) {
        m_iX = fields.x;
        m_iY = fields.y;
    }
    if (fields.hasScales) {
        m_fScaleX = fields.scaleX;
        m_fScaleY = fields.scaleY;
    }
    m_pConfigName = std::move(fields.configName);
    POrder::Restore(is);
}
