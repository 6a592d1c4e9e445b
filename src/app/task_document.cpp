// Placeholder until the loader lands; see task_document.h for the contract.
#include "app/task_document.h"
