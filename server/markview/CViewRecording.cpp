#include "server/markview/CViewRecording.h"

void CViewRecording::SetParameterSet(const CParameterSet* set)
{
    CCacheDC::SetParameterSet(set);
    // A level of another set is another parameter.
    m_lastLevel.reset();
}

void CViewRecording::SetParameter(ParamRef parameter)
{
    if (!parameter.IsObject() && m_lastLevel == parameter.GetIndex()) {
        if (PDC* target = GetTarget())
            target->SetParameter(parameter);
        return;
    }
    CCacheDC::SetParameter(parameter);
    if (parameter.IsObject())
        m_lastLevel.reset();
    else
        m_lastLevel = parameter.GetIndex();
}

void CViewRecording::SetDrawOptions(const CDrawOptions* options)
{
    const bool same = m_bOptionsRecorded && (options == nullptr ? !m_lastOptions.has_value()
                                                                : m_lastOptions.has_value() && *m_lastOptions == *options);
    if (same) {
        m_pDrawOptions = options;
        if (PDC* target = GetTarget())
            target->SetDrawOptions(options);
        return;
    }
    CCacheDC::SetDrawOptions(options);
    m_bOptionsRecorded = true;
    if (options != nullptr)
        m_lastOptions = *options;
    else
        m_lastOptions.reset();
}

void CViewRecording::Reset()
{
    CCacheDC::Reset();
    m_lastLevel.reset();
    m_bOptionsRecorded = false;
    m_lastOptions.reset();
}
