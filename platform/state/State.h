#pragma once
// The state container in one include: ProviderContainer, Ref, AsyncValue, the provider kinds, notifiers
// and families. See ProviderContainer.h for the rules (creation, dependencies, change order, clean-up).
#include "platform/state/AsyncValue.h"
#include "platform/state/Family.h"
#include "platform/state/Notifier.h"
#include "platform/state/ProviderContainer.h"
#include "platform/state/Providers.h"
#include "platform/state/Ref.h"
