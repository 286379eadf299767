// A slot of the frame, filled when its tool is built: section 21 (lines 630-632): the Delete key
// deletes the selection and takes a snapshot at once. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section21_DeleteKey(DrawFrame&) {}
