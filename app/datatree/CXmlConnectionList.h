#pragma once

// Receiver of the data tree's command documents. The remote-control subsystem's
// list passes each document to every connected client; tests record them.
class CXmlConnectionList {
public:
    CXmlConnectionList() = default;
    CXmlConnectionList(const CXmlConnectionList&) = delete;
    CXmlConnectionList& operator=(const CXmlConnectionList&) = delete;

    // Passes one document text on; 0 on success.
    virtual int Send(const char* text) = 0;
    virtual ~CXmlConnectionList() = default;
};
