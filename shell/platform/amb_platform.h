// The platform layer: the host's message records and service suites as plain
// C-ABI structures of function pointers. Modules and the host both build on
// these headers alone; nothing here depends on either side's implementation.
//
// This header includes the whole layer; each family has a header of its own
// beside it, and each operation carries its contract there:
//   types.h        results and error codes, fourCC, handle tokens, geometry,
//                  colours and paint styles, the AMB_SUITE head
//   messages.h     HostMessage and FilterMessage, callers and selectors,
//                  PluginMain and AMB_EXPORT, the Basic and Access suites
//   memory.h       Blocks, MdMemory
//   art.h          art types, paint orders, attributes; Art, Matching Art,
//                  Transform Art, Tag
//   path.h         Path, Path Style
//   text_stream.h  character styles; Text Stream
//   document.h     page setup; Undo, Document, Layer, Gradient
//   numbers.h      Real Math, Random, User
//   filter.h       filter data, menu conditions; Menu, Filter
//   dialog.h       the ADM suites: Basic, Dialog, Item, Icon, List, Entry,
//                  Notifier
#pragma once

#include "shell/platform/types.h"

#include "shell/platform/messages.h"
#include "shell/platform/memory.h"
#include "shell/platform/art.h"
#include "shell/platform/path.h"
#include "shell/platform/text_stream.h"
#include "shell/platform/document.h"
#include "shell/platform/numbers.h"
#include "shell/platform/filter.h"
#include "shell/platform/dialog.h"
