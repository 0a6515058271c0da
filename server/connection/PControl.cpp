/*
 * Keeps a control's pointer to its connection in step with that connection's list of controls,
 * when binding and when the control is destroyed.
 */
#include "server/connection/PControl.h"

#include "server/connection/CActiveConnection.h"

PControl::~PControl()
{
    // The exchange clears the pointer before the connection is called.
    if (CActiveConnection* connection = m_pConnection.exchange(nullptr))
        connection->RemoveControl(this);
}

bool PControl::SetConnection(CActiveConnection* connection)
{
    if (!connection)
        return false;
    CActiveConnection* old = m_pConnection.exchange(connection);
    if (old && old != connection)
        old->RemoveControl(this);
    connection->AddControl(this);
    return true;
}
