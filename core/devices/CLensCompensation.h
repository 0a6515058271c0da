#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

// The lens-compensation table of the marking head: 512 × 512 cells of an x and a y
// correction entry, row by row. Entries 0..65535 correct (32768 = none); the
// identity table holds 524288 in every entry and is flagged so that devices skip
// the arithmetic altogether.
//
// Devices keep a shared reference to the table they were given, so loading a new
// table never pulls the old one from under a drawing that is running.
class CLensCompensation {
public:
    static constexpr int32_t kEntryCount = 524288;
    static constexpr int32_t kIdentityValue = 524288;

    using Table = std::vector<int32_t>;
    using TablePtr = std::shared_ptr<const Table>;

    // No table, identity flag false.
    CLensCompensation() = default;
    CLensCompensation(const CLensCompensation&) = delete;
    CLensCompensation& operator=(const CLensCompensation&) = delete;

    // The process-wide object, created on first use without a table.
    static CLensCompensation& Instance();
    // Releases the process-wide table: the object goes back to its first-use
    // state (no table, flag false), so the next GetTable is the identity. The
    // object itself stays, as references to it may outlive the library that
    // releases it; devices keep the table they were given.
    static void ReleaseInstance();

    // The table; the identity table is created first when there is none.
    TablePtr GetTable();
    // Table and identity flag taken together (creating the identity table when
    // there is none), so a concurrent load cannot pair one with the other.
    TablePtr GetTable(bool& identity);
    // The identity flag.
    bool IsValid() const;
    // The same flag under the name the correction tools use.
    bool IsIdentity() const { return IsValid(); }

    // Replaces the table by a new identity table and sets the flag.
    TablePtr CreateIdentity();
    // Takes a loaded table; the flag tells whether every entry is 524288. A table
    // of any other size is refused (false) and the current one stays.
    bool LoadTable(Table entries);

    // Fills the table from a correction-matrix file: each "/Morph/CLines/C" element is one
    // row, "column·16384 row·16384 x y x y ...". Every load starts from the identity table,
    // so rows the file leaves out stay uncorrected; rows outside 0..511 are ignored and
    // points outside columns 0..511 dropped. Prints "Compensation File <path> loaded" on
    // success. False when the file cannot be opened or parsed or holds no row; the table
    // and flag are then unchanged.
    bool Load(const std::string& path);
    // Takes the controller's table: kEntryCount values of 4 bytes, most significant byte
    // first. Returns 1; 0 (and the table unchanged) for a buffer of another size.
    int SetTableNetworkOrder(std::span<const unsigned char> bytes);

private:
    TablePtr CreateIdentityLocked();

    mutable std::mutex m_mutex;
    TablePtr m_pTable;
    bool m_bIdentity = false;
};
