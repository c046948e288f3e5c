/*
 * Exports the engine's symbols while the engine is built, imports them elsewhere.
 */
#pragma once
#include <QtCore/qglobal.h>

#if defined(VELICO_ENGINE_BUILD)
#define ENGINE_EXPORT Q_DECL_EXPORT
#else
#define ENGINE_EXPORT Q_DECL_IMPORT
#endif
