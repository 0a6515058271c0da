#pragma once

// Morcel: reads MCL vector files (see core/devices/MclRecord.h) into record
// counters, extents and an array of polylines, for logo imports.
//
// All float members are in points (units × 0.0028125, single precision).
// Polyline array: consecutive polylines, each its line count n (as a float),
// its start point and n points, coordinates relative to the smallest corner.
// Without line records it holds one count 0. m_nPolygonValues is its length in
// floats: readers walk it bounded by that, never by the counts alone.
//
// The object owns its copy of the file name and its array; copies are deep.
class CMorcel {
public:
    CMorcel();
    // Imports the named file at once (the result is not kept).
    explicit CMorcel(const char* fileName);
    CMorcel(const CMorcel& other);
    CMorcel& operator=(const CMorcel& other);
    ~CMorcel();

    // Reads the file: 0, or a negative code: -8000 empty name, -7000 - errno
    // cannot open, -8000 - errno size unknown (EFBIG above INT_MAX bytes),
    // -9000 - errno no memory, -10000 - errno short read. A trailing part shorter
    // than a record is ignored. On failure the result members are undefined.
    long Import(const char* fileName);
    // Imports the stored file name again; -1 when there is none.
    long Import();
    // Zeroes every result member and releases the array; the file name stays.
    void ClearMembers();
    static const char* About();

    float m_fMinX = 0;
    float m_fMinY = 0;
    float m_fMaxX = 0;
    float m_fMaxY = 0;
    float m_fWidth = 0;
    float m_fHeight = 0;
    float m_fBoxLeft = 0;
    float m_fBoxBottom = 0;
    float m_fBoxRight = 0;
    float m_fBoxTop = 0;
    float m_fBoxWidth = 0;
    float m_fBoxHeight = 0;
    float* m_pPolygons = nullptr;
    int m_nPolygons = 0;
    char* m_pszFileName = nullptr;
    int m_nRecords = 0;
    int m_nMoveRel = 0;
    int m_nMoveAbs = 0;
    int m_nLineRel = 0;
    int m_nLineAbs = 0;
    int m_nUnknown = 0;
    int m_nEnd = 0;
    int m_nPenSelect = 0;
    float m_fElapsed = 0;
    int m_nFileSize = 0;
    int m_nPolygonValues = 0;

private:
    void SetFileName(const char* fileName);
    long Read(const unsigned char* data, long size);
};

// The library's check exports.
extern "C" int fnMorcel();
extern "C" int nMorcel;
