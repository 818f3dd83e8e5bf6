#pragma once
// The seed data set: every *.json file directly inside the seed folder, read in name order,
// is an object of table name → array of rows (objects of column → value). A table that no
// service created is created with the columns of its rows; a row naming a column its table
// lacks is an error. Objects and arrays are stored as JSON text, booleans as 0/1.
#include <string>

#include "platform/base/error.h"

namespace services {

class Store;

bool loadSeed(Store& store, const std::string& seedDir, base::Error* error = nullptr);

}  // namespace services
