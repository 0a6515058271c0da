#include "server/databasecontrol/CDatabaseControl.h"

struct CDatabaseControl::Job {};

CDatabaseControl::CDatabaseControl(CActiveDatabaseControl* owner) : m_pOwner(owner) {}

CDatabaseControl::~CDatabaseControl() { Unbind(); }
