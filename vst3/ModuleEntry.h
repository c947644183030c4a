#pragma once
// The functions the module exports to hosts, by their plain names.

#include "vst3/sdk/PluginFactory.h"

// The module's one class factory, created on first use; the caller receives one reference.
VST3_EXPORT vst3::IPluginFactory* PLUGIN_API GetPluginFactory();
// Hands the module handle to the editor; true.
VST3_EXPORT bool InitDll();
// Nothing to undo; true.
VST3_EXPORT bool ExitDll();
#if !defined(_WIN32)
// Called by Linux hosts right after loading with the library handle: records the handle and the
// module's folder (the first call of a nesting counts) and hands the handle to the editor. True.
VST3_EXPORT bool ModuleEntry(void* libraryHandle);
// Called before unloading; the last of nested calls forgets the module's location. False when called
// more often than ModuleEntry.
VST3_EXPORT bool ModuleExit();
#endif
