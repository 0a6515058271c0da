#pragma once
#include <string>
#include <vector>

class CLensCompensation;

// The scan-field correction files a service user picks: two correction matrices (the
// lens-compensation format) and the sampling grid. Apply turns the grid into the
// pre-corrected coordinates the controller is to be sent ("Coord_X.txt", "Coord_Y.txt"
// beside the loaded files); the editor's check keys load either matrix into the
// lens-compensation table the set was made over (in the program the one the devices draw
// with). The main window owns the program's set and hands it to the file panel, which
// picks the files, and to the layout editor, whose keys load them. Lengths of the grid in
// mm, angles in radians.
class CCorrectionMatrixSet {
public:
    // An empty set that loads matrices into the given table, which outlives it.
    explicit CCorrectionMatrixSet(CLensCompensation& lens) : m_lens(lens) {}
    CCorrectionMatrixSet(const CCorrectionMatrixSet&) = delete;
    CCorrectionMatrixSet& operator=(const CCorrectionMatrixSet&) = delete;

    // Recognises the file by its name, any letter case: "Matrix1.xml" (first matrix),
    // "Matrix2.xml" (second), "Matrix.xml" (both), "samplingpoints.xml" (grid attributes).
    // A missing or unreadable file, or any other name, clears the three paths (false).
    bool LoadFile(const std::string& path);
    // Computes the grid with the first matrix for the top rows (split "row") or the left
    // columns (split "column") and the second for the rest, and writes both files. False,
    // with nothing written, for fewer than 2 rows or columns, a matrix path missing, a
    // matrix that does not load, or a file that cannot be written. Afterwards the
    // set's table holds the second matrix.
    bool Apply();
    // Loads the first matrix into the lens-compensation table; false without one.
    bool LoadFirstMatrix();
    // Loads the second matrix, "Matrix2.xml" of the current folder when none was chosen.
    bool LoadSecondMatrix();

    const std::string& GetFirstMatrixPath() const { return m_strFirstMatrix; }
    const std::string& GetSecondMatrixPath() const { return m_strSecondMatrix; }
    const std::string& GetSamplingPointsPath() const { return m_strSamplingPoints; }
    const std::string& GetOutputFolder() const { return m_strOutputFolder; }
    const std::string& GetSplitMode() const { return m_strSplitMode; }
    int GetRows() const { return m_nRows; }
    int GetColumns() const { return m_nColumns; }
    float GetXMax() const { return m_fXMax; }
    float GetYMax() const { return m_fYMax; }
    float GetHeadRotation() const { return m_fHeadRotation; }

private:
    void ClearPaths();
    void ReadSamplingPoints(const std::string& path);
    bool WriteGrid(const std::string& name, const std::vector<std::vector<int>>& grid) const;

    CLensCompensation& m_lens;
    float m_fXMax = 0.0f;
    float m_fYMax = 0.0f;
    float m_fHeadRotation = 0.0f;
    int m_nRows = 0;
    int m_nColumns = 0;
    std::string m_strFirstMatrix;
    std::string m_strSecondMatrix;
    std::string m_strSamplingPoints;
    std::string m_strOutputFolder;
    std::string m_strSplitMode;
};
