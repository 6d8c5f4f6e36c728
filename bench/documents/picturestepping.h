#pragma once

#include <QString>

// `count` pictures of 12 megapixels (made once into `cache`) stepped through in "Bilder",
// against QImage loading the same files; prints one figure line. `work` takes the database.
// False, after saying why, when the pictures could not be made or a step showed none.
bool BenchPictureStepping(const QString& cache, const QString& work, int count);
