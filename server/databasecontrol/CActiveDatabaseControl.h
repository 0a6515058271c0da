#pragma once
#include <memory>

#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/Dispatch.h"

class CDatabaseControl;

// IActiveDatabaseControl: every member gives its outcome as a VARIANT_BOOL.
struct IActiveDatabaseControl {
    enum : qx::DispId {
        SetConnection = 1,             // (IDispatch* connection control)
        EraseEntryW = 2,               // (BSTR category, BSTR* name)
        SaveDatabase = 3,              // (VARIANT_BOOL blocking)
        ImportW = 4,                   // (BSTR* file, VARIANT_BOOL blocking)
        ExportW = 5,                   // (BSTR* file, VARIANT_BOOL blocking)
        GetObjectsDependOnW = 6,       // (BSTR category, BSTR* name, IDispatch** ActiveList)
        GetNeededObjectsW = 7,         // (BSTR category, BSTR* name, IDispatch** ActiveList)
        InsertDbObjectW = 8,           // (IDispatch* ActiveDbObject, BSTR category, BSTR* name,
                                       //  VARIANT_BOOL overwrite, localOnly, blocking)
        GetEntryW = 9,                 // (BSTR category, BSTR* name, VARIANT_BOOL blocking,
                                       //  IDispatch** ActiveDbObject)
        GetEntries = 10,               // (BSTR category, IDispatch** ActiveList)
        HasChanged = 11,
        SetChanged = 12,               // (VARIANT_BOOL)
        IsBusy = 13,
        GetPropertyW = 14,             // (BSTR name, BSTR* value out)
        SetPropertyW = 15,             // (BSTR name, BSTR* value)
        GetChanges = 16,               // (IDispatch** ActiveList)
        GetModificationTime = 17,      // (DATE* in/out)
        SetModificationTime = 18,      // (DATE)
        RenameW = 19,                  // (BSTR category, BSTR* old name, BSTR* new name)
        GetItemModificationTimeW = 20, // (BSTR category, BSTR* name, BSTR* value out)
        GetVersion = 21,               // the number 20 (long)
        ResetTemplateVariablesW = 22,  // (BSTR* order)
        ImportExW = 23,                // (BSTR* file, VARIANT_BOOL blocking,
                                       //  VARIANT_BOOL* allow filling, VARIANT_BOOL* allow ID matrix)
        GetEntriesEx = 24,             // (BSTR category, long sorting, IDispatch** ActiveList)
        IsTemplateBuiltAsW = 25,       // (BSTR* name, char* text with its length as the capacity)
    };
};

// _IActiveDatabaseControlEvents.
struct IActiveDatabaseControlEvents {
    enum : qx::DispId {
        Complete = 1,
        ProgressStep = 2,            // (long iActStep, long iMaxSteps)
        ExternalDbModification = 3,
    };
};

// The database control object hosts create ("Zentrivo.ActiveDatabaseControl.1"). It owns
// one CDatabaseControl and fires its events on the sinks of its connection point; a
// windowed host gives that point its executor, so that worker and transport threads
// never call into its sinks.
class CActiveDatabaseControl : public qx::Dispatch {
public:
    static const qx::Guid& GetInterfaceId();       // IActiveDatabaseControl
    static const qx::Guid& GetEventInterfaceId();  // _IActiveDatabaseControlEvents
    static constexpr long kVersion = 20;

    CActiveDatabaseControl();
    ~CActiveDatabaseControl() override;

    qx::HRESULT Invoke(qx::DispId id, uint16_t flags, std::span<qx::Variant> args, qx::Variant* result) override;

    CDatabaseControl& GetControl() { return *m_pControl; }
    qx::ConnectionPoint& GetEvents() { return m_events; }

    void FireComplete();
    void FireProgressStep(long iActStep, long iMaxSteps);
    void FireExternalDbModification();

protected:
    bool HasInterface(const qx::Guid& iid) const override;

private:
    qx::ConnectionPoint m_events;
    std::unique_ptr<CDatabaseControl> m_pControl;
};

// Makes the class creatable from the library's class table.
void RegisterDatabaseControl();
