// The Steam cloud as a flat set of named files, file sharing, and publishing a cloud file to the
// workshop: first the file (and its preview) are shared, then the publish call is made. What
// sharing and publishing come to is only logged.
#pragma once
#include <cstdint>
#include <string>

void Steam_RemoteStorage_Init();
void Steam_RemoteStorage_Shutdown();

double Steam_IsCloudEnabledForApp();
double Steam_IsCloudEnabledForAccount();
double Steam_FilePersisted(const char* name);
double Steam_GetQuotaTotal();
double Steam_GetQuotaFree();
// Writes the first `size` bytes of the text; a size beyond the text is cut to its length and a
// negative one writes nothing.
double Steam_FileWrite(const char* name, const char* data, int32_t size);
// Writes a local file (the save area's copy first, else the bundle's) under the cloud name.
double Steam_FileWriteFile(const char* cloudName, const char* localName);
// The file's content up to its first zero byte; false when there is none to give.
bool Steam_FileRead(const char* name, std::string* text);
double Steam_FileDelete(const char* name);
double Steam_FileExists(const char* name);
double Steam_FileSize(const char* name);
double Steam_FileShare(const char* name);
double Steam_PublishWorkshopFile(const char* file, const char* preview, const char* title, const char* description);
