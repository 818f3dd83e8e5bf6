#pragma once
// Registers the model classes of the core services (and the few feature models they
// translate by name) with base::ClassRegistry under JSONModel. Safe to call repeatedly.
void registerCoreModels();
