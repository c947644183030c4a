#pragma once
// The vendor's identity as the factory information shows it to hosts.

namespace cindermill {

inline constexpr const char* kVendorName = "Marrowline";
// A bare domain, without a scheme.
inline constexpr const char* kVendorUrl = "marrowline.example";
// The product's page, opened by the editor's link area.
inline constexpr const char* kVendorWebAddress = "https://marrowline.example/cindermill";
inline constexpr const char* kVendorEmail = "support@marrowline.example";

} // namespace cindermill
