// The resource family of built-ins: scripts inspect and change sprites, backgrounds, sounds,
// fonts, paths, scripts, time lines, objects and rooms, and look assets up by name.
#pragma once

// Registers the family's 189 names in their fixed order. Registering twice adds nothing.
void InitResourceFunctions();
// Lets the named-constant lookup (asset_get_index and every resource name in code) find
// objects, sprites, backgrounds, paths, time lines, scripts and rooms by name.
void Resource_InstallAssetLookups();
