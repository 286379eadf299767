// The workshop: creating and updating items, subscribing, their install and download state,
// queries, and downloads of shared files. The folders of installed items are opened to the
// save-area mapping so that scripts can read their content. Asynchronous answers come as Steam
// events whose "id" is the request id the operation returned.
#pragma once
#include <cstdint>
#include <vector>

#include "net/steam/SteamApi.h"

void Steam_UGC_Init();
void Steam_UGC_Shutdown();

// Asynchronous operations: each answers its request id (-1 when nothing was started).
double Steam_UGC_Download(uint64_t ugcHandle, const char* name);
double Steam_UGC_CreateItem(uint32_t appId, int32_t fileType);
double Steam_UGC_SubmitItemUpdate(uint64_t updateHandle, const char* changeNote);
double Steam_UGC_SubscribeItem(uint64_t item);
double Steam_UGC_UnsubscribeItem(uint64_t item);
double Steam_UGC_RequestItemDetails(uint64_t item, uint32_t maxAgeSeconds);
double Steam_UGC_SendQuery(uint64_t query);

uint64_t Steam_UGC_StartItemUpdate(uint32_t appId, uint64_t item);
double Steam_UGC_SetItemTitle(uint64_t updateHandle, const char* title);
double Steam_UGC_SetItemDescription(uint64_t updateHandle, const char* description);
double Steam_UGC_SetItemVisibility(uint64_t updateHandle, int32_t visibility);
// 0 without a call when there are no tags.
double Steam_UGC_SetItemTags(uint64_t updateHandle, const std::vector<const char*>& tags);
double Steam_UGC_SetItemContent(uint64_t updateHandle, const char* folder);
double Steam_UGC_SetItemPreview(uint64_t updateHandle, const char* file);
// Fills the map (when its index is 0 or more) with the upload's status and byte counts; 1.
double Steam_UGC_GetItemUpdateProgress(uint64_t updateHandle, int32_t map);
double Steam_UGC_NumSubscribedItems();
double Steam_UGC_GetSubscribedItems(int32_t list);
double Steam_UGC_GetItemInstallInfo(uint64_t item, int32_t map);
double Steam_UGC_GetItemUpdateInfo(uint64_t item, int32_t map);

uint64_t Steam_UGC_CreateQueryUser(int32_t listType, int32_t matchingType, int32_t sortOrder, uint32_t page);
uint64_t Steam_UGC_CreateQueryUserEx(int32_t listType, int32_t matchingType, int32_t sortOrder, uint32_t page,
                                     uint32_t accountId, uint32_t creatorAppId, uint32_t consumerAppId);
uint64_t Steam_UGC_CreateQueryAll(int32_t queryType, int32_t matchingType, uint32_t page);
uint64_t Steam_UGC_CreateQueryAllEx(int32_t queryType, int32_t matchingType, uint32_t page, uint32_t creatorAppId,
                                    uint32_t consumerAppId);
// The UGC interface for the query settings; null when the library supplied none.
ISteamUGC* Steam_UGC();
