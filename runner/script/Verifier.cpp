/*
 * Accepts bytecode exactly when a code analysis of it builds.
 */
#include "script/Verifier.h"

#include "script/CodeAnalysis.h"

bool VM_VerifyBytecode(const uint8_t* code, int32_t length, const VMVerifyTables& tables, std::string* error,
                      int32_t entry) {
    // Scratch only: the verdict and error text outlive it.
    VMCodeAnalysis analysis;
    return analysis.Build(code, length, entry, &tables, -1, error);
}
