#pragma once
#include <string>

class QWidget;

// Data exchange between a dialog's members and its fields, in both directions. Loading
// fills the fields; saving reads and checks them and stops at the first field that
// fails: one message, focus (and selection) on that field, the exchange reports failure.
// Numbers are written and read in the C locale's form.

namespace qx::ui {

class IdDialog;

// The messages of a field that holds no number, shared with the number fields that refuse a
// typed character for the same reason.
inline constexpr const char* kNumberMessage = "Geben Sie eine Zahl ein.";
inline constexpr const char* kWholeNumberMessage = "Geben Sie eine ganze Zahl ein.";

class FieldExchange {
public:
    FieldExchange(IdDialog& dialog, bool save) : m_dialog(dialog), m_bSave(save) {}

    bool IsSaving() const { return m_bSave; }
    // The dialog whose fields are exchanged (for the exchanges of the program's own controls).
    IdDialog& GetDialog() const { return m_dialog; }
    bool Failed() const { return m_bFailed; }

    // Text field (UTF-8); maxChars > 0 limits its length.
    void Text(int id, std::string& value, int maxChars = 0);
    // Whole number within [min, max].
    void Int(int id, int& value, int min, int max);
    // Any whole number of the type (the message asks for a whole number, no range).
    void Int(int id, int& value);
    // Number with a fraction within [min, max].
    void Double(int id, double& value, double min, double max, int decimals = 6);
    // Any number (the message asks for a number, no range).
    void Double(int id, double& value, int decimals = 6);
    // Check box state (0, 1).
    void Check(int id, int& value);

private:
    QWidget* Field(int id);
    std::string Read(QWidget* field) const;
    void Write(QWidget* field, const std::string& text);
    void Fail(QWidget* field, const std::string& message);

    IdDialog& m_dialog;
    bool m_bSave;
    bool m_bFailed = false;
};

}  // namespace qx::ui
