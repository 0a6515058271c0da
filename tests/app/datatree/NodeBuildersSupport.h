/*
 * Turns libxml2 elements into plain strings and vectors that a test can compare in one
 * expectation, and passes detached elements to xmllint. ChildNames is built on ChildTexts, so both
 * see the same children in the same order.
 */
#pragma once
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <libxml/tree.h>

#include "XmllintCheck.h"
#include "core/persist/CXmlLibWrapper.h"

namespace qx::test {

// Names and texts of the element children, in order.
inline std::vector<std::pair<std::string, std::string>> ChildTexts(xmlNodePtr element)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (xmlNodePtr c = CXmlLibWrapper::GetChildren(element); c; c = CXmlLibWrapper::GetNext(c)) {
        // Skips text and comment nodes, so indentation between elements does not appear as
        // children.
        if (c->type != XML_ELEMENT_NODE)
            continue;
        qx::XmlText text(CXmlLibWrapper::GetContent(c));
        out.emplace_back(CXmlLibWrapper::GetName(c), text ? text.get() : "");
    }
    return out;
}

inline std::vector<std::string> ChildNames(xmlNodePtr element)
{
    std::vector<std::string> out;
    for (const auto& child : ChildTexts(element))
        out.push_back(child.first);
    return out;
}

// Text of the child `name` ("<none>" when missing).
inline std::string ChildText(xmlNodePtr element, const char* name)
{
    xmlNodePtr child = CXmlLibWrapper::FindChild(element, name);
    if (!child)
        return "<none>";
    qx::XmlText text(CXmlLibWrapper::GetContent(child));
    return text ? text.get() : "";
}

inline std::string Prop(xmlNodePtr element, const char* name)
{
    qx::XmlText text(CXmlLibWrapper::GetProp(element, name));
    return text ? text.get() : "<none>";
}

// Makes a detached element the root of a document for xmllint; frees both.
inline void ExpectXmllintAcceptsElement(xmlNodePtr element)
{
    xmlDocPtr doc = CXmlLibWrapper::NewDoc("1.0");
    CXmlLibWrapper::SetRootElement(doc, element);
    ExpectXmllintAccepts(doc);
    CXmlLibWrapper::FreeDoc(doc);
}

inline struct tm MakeTime(int year, int month, int day, int hour, int minute, int second)
{
    // struct tm counts years from 1900 and months from 0: March 2026 is stored as 126 and 2.
    // Fields not set here, such as tm_isdst, stay 0.
    struct tm time {};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

}  // namespace qx::test
