/* A library for the external-call tests: plain (cdecl) exports of every kind the calls pass. */
#include <string.h>

typedef void (*QueueEvent)(int map, int kind);
typedef int (*CreateMap)(int count, ...);
typedef unsigned char (*AddReal)(int map, const char* key, double value);
typedef unsigned char (*AddText)(int map, const char* key, const char* text);

static QueueEvent queueEvent;
static CreateMap createMap;
static AddReal addReal;
static AddText addText;
static int registrations;

double add(double a, double b) { return a + b; }

const char* echo(const char* text) { return text; }

const char* nothing(void) { return 0; }

double sum16(double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8, double a9,
             double a10, double a11, double a12, double a13, double a14, double a15, double a16) {
    return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8 + 9 * a9 + 10 * a10 + 11 * a11 +
           12 * a12 + 13 * a13 + 14 * a14 + 15 * a15 + 16 * a16;
}

/* Real, text, real: the text's length between the two numbers' sum. */
double mixed(double a, const char* text, double b) { return a + b + (text ? (double)strlen(text) : -1000.0); }

/* The address the text argument arrived at, to see that the script's own characters came. */
double text_address(const char* text) { return (double)(unsigned long)text; }

double TestRegisterCallbacks(void* queue, void* create, void* real, void* text) {
    queueEvent = (QueueEvent)queue;
    createMap = (CreateMap)create;
    addReal = (AddReal)real;
    addText = (AddText)text;
    ++registrations;
    return 0;
}

double testregistercallbacks(void* queue, void* create, void* real, void* text) {
    (void)queue, (void)create, (void)real, (void)text;
    registrations += 100;
    return 0;
}

double registration_count(void) { return registrations; }

/* Builds {"name": text, "score": score, "extra": 1} (plus a key added to a handle that names no
   map, which must change nothing) and queues it as an event of that kind. */
double queue_result(const char* text, double score, double kind) {
    int map = createMap(2, "name", 0.0, text, "score", score, (const char*)0);
    addReal(map, "extra", 1.0);
    addText(map + 1000, "stray", "lost");
    addReal(-1, "stray", 2.0);
    queueEvent(map, (int)kind);
    queueEvent(map + 1000, (int)kind);
    return map;
}

/* Initialisation and finalisation functions of an extension package, and their counts. */
static int initialisations;
static int finalisations;

double ext_init(void) { return ++initialisations; }

double ext_final(void) { return ++finalisations; }

double init_count(void) { return initialisations; }

double final_count(void) { return finalisations; }
