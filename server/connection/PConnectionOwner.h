#pragma once

// The control that created a connection: its event sinks receive Connected and
// Disconnected. The connection control implements it.
class PConnectionOwner {
public:
    virtual ~PConnectionOwner() = default;
    virtual void Fire_Connected() = 0;
    virtual void Fire_Disconnected() = 0;
};
