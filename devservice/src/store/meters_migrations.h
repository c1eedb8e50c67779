// The meters of the apartments and their monthly readings.
#pragma once

namespace dv::store {

extern const char* const kMetersReadingsMigration;
extern const char* const kMeterRecordsMigration;
extern const char* const kReadingCorrectionsMigration;
extern const char* const kReadingSubmissionsMigration;
extern const char* const kReadingPortalExtrasMigration;

}  // namespace dv::store
