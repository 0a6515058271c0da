#pragma once
#include "core/model/PHead.h"

// The marking head of the system, an entry of category "Heads".
class CHead : public PHead {
public:
    explicit CHead(CPerDatabase* database = nullptr);
    // Values, UUID, name and time stamp of another head (observers stay); the copy
    // keeps its own database.
    CHead& operator=(const CHead& other);

    const char* GetClassName() const override { return "CHead"; }

protected:
    std::unique_ptr<PHead> MakeEmpty() const override { return std::make_unique<CHead>(m_pDatabase); }
};

// Several scan heads of one type mounted side by side that mark the same job: the
// head values apply to each of them, "HeadCount" (decimal, at least 1) says how many
// there are and "HeadDistance" ("x=%f,y=%f", mm) is the offset from one head to the
// next. Its recalculation only validates: the stored marking field is kept.
class CParallelHead : public PHead {
public:
    explicit CParallelHead(CPerDatabase* database = nullptr);
    CParallelHead& operator=(const CParallelHead& other);

    const char* GetClassName() const override { return "CParallelHead"; }
    bool GetAttribute(std::string_view name, std::string& value) const override;
    bool SetAttribute(std::string_view name, const char* text) override;
    void Recalculate() override;

    int32_t GetHeadCount() const { return m_iHeadCount; }
    double GetHeadDistanceX() const { return m_distance[0]; }
    double GetHeadDistanceY() const { return m_distance[1]; }

protected:
    std::unique_ptr<PHead> MakeEmpty() const override { return std::make_unique<CParallelHead>(m_pDatabase); }
    std::vector<const char*> GetStoredNames() const override;
    void CopyOwnValues(const PHead& other) override;

private:
    int32_t m_iHeadCount = 2;
    double m_distance[2] = {0.0, 0.0};
};
