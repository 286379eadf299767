// A fixture for the particle engine without a device: empty tables and a fixed seed at the
// start, the log and the run-time error reports kept for the test, everything freed after.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Console.h"
#include "core/Random.h"
#include "core/RuntimeError.h"
#include "physics/ParticleSystem.h"
#include "physics/ParticleTextures.h"

class ParticleTest : public ::testing::Test {
protected:
    static constexpr uint32_t kSeed = 12345;

    void SetUp() override {
        Particle_Reset();
        Random_Seed(kSeed);
        m_PreviousConsole = g_pMainConsole;
        g_pMainConsole = &m_Log;
        Errors().clear();
        m_PreviousReporter = Runtime_SetErrorReporter([](const char* message, bool) { Errors().emplace_back(message); });
    }
    void TearDown() override {
        Particle_Reset();
        g_pMainConsole = m_PreviousConsole;
        Runtime_SetErrorReporter(m_PreviousReporter);
    }

    std::string Log() const { return m_Log.Text() != nullptr ? m_Log.Text() : ""; }
    void ClearLog() { m_Log.Clear(); }
    // The run-time errors reported since the test began.
    static std::vector<std::string>& Errors() {
        static std::vector<std::string> errors;
        return errors;
    }
    // A type with the given life range and nothing else set.
    static int32_t TypeWithLife(int32_t minimum, int32_t maximum) {
        const int32_t t = ParticleType_Create();
        ParticleType_SetLife(t, minimum, maximum);
        return t;
    }
    static const Particle& At(int32_t system, int64_t index) { return ParticleSystem_Get(system)->particles[index]; }

private:
    TErrStreamConsole m_Log;
    tagIConsole* m_PreviousConsole = nullptr;
    RuntimeErrorReporter m_PreviousReporter = nullptr;
};
