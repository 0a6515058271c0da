#pragma once

class CSysFontPool;
struct CTransMatrix;
class PDC;

// Drawing a template text without a window: the editor measures logos with it, the
// layout information and laser preview draw a whole layout. The text is built on the
// selected database (on an empty default one without a selection).

// Builds the text and draws it into device under transform, with the parameter set of
// that name, or the actual job's when the name is null or empty. False when the text
// does not build. flag and count are the callers' drawing switches (kept for them).
bool DrawTemplateToStream(PDC* device, const CTransMatrix& transform, const char* text, int length,
                          const char* parameterSetName, int flag, int count, CSysFontPool* fontPool);

// The same under the identity transform with the actual job's parameter set.
bool DrawTemplateToDevice(PDC* device, const char* text, int length, int flag, CSysFontPool* fontPool);
