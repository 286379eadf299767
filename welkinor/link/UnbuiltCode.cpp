#include "welkinor/link/UnbuiltCode.h"

#include "welkinor/link/LinkRecord.h"

void UnbuiltCode_Report(int32_t index) {
    const char* name = index >= 0 && index < WelkinorLink_CodeCount() ? WelkinorLink_CodeTable()[index].name : "?";
    StackTraceEntry trace(name, 1);
    Runtime_Error("%s is not built yet", name);
}
