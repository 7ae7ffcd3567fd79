// Registers the start-up, loading and analytics components; called from RegisterGameTypes.
#pragma once

namespace ps {
void RegisterPersistenceTypes();
}
