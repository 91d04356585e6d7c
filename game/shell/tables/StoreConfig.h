// The app's public store configuration: names, store identifiers, links, ad units and the support
// address. These are public identifiers (they appear in store listings and in the app package),
// not secrets; this is the one place to change them. The per-store settings table is built from
// them.
#pragma once

namespace storeconfig {

// The app's name as the e-mails write it.
inline constexpr const char* kAppNameEnglish = "Pemmy's Christmas House";
inline constexpr const char* kAppNameChinese = "啵啵的圣诞小屋";

// The Android package identifier the Amazon and Google links name.
inline constexpr const char* kPackageId = "com.pemmyhouse.christmas";

// iOS store ids (10 digits): the US store's for the English set, the China store's for the Chinese.
inline constexpr const char* kIosAppIdUs = "1000000001";
inline constexpr const char* kIosAppIdChina = "1000000002";
// The Amazon and Google id (13 upper-case letters and digits), the same in both sets.
inline constexpr const char* kAndroidAppId = "B00PEMMYHOUSE";

// Store links.
inline constexpr const char* kIosStoreUrlUs = "https://apps.apple.com/us/app/id1000000001";
inline constexpr const char* kIosStoreUrlChina = "https://apps.apple.com/cn/app/id1000000002";
inline constexpr const char* kAmazonStoreUrl = "amzn://apps/android?p=com.pemmyhouse.christmas";
inline constexpr const char* kGoogleStoreUrl = "market://details?id=com.pemmyhouse.christmas";
// Web links written into e-mails (the iOS ones are short links, one per set).
inline constexpr const char* kIosWebUrlEnglish = "https://pemmyhouse.example/go/ios-us";
inline constexpr const char* kIosWebUrlChinese = "https://pemmyhouse.example/go/ios-cn";
inline constexpr const char* kAmazonWebUrl = "https://www.amazon.com/gp/mas/dl/android?p=com.pemmyhouse.christmas";
inline constexpr const char* kGoogleWebUrl = "https://play.google.com/store/apps/details?id=com.pemmyhouse.christmas";

// Ad units: the ad network's publisher prefix, 16 digits, "/" and 10 digits (38 characters).
inline constexpr const char* kIosBannerUnitEnglish = "ca-app-pub-0000000000000000/1000000001";
inline constexpr const char* kIosBannerUnitChinese = "ca-app-pub-0000000000000000/1000000002";
inline constexpr const char* kAmazonBannerUnit = "ca-app-pub-0000000000000000/2000000001";
inline constexpr const char* kAmazonInterstitialUnit = "ca-app-pub-0000000000000000/2000000002";
inline constexpr const char* kGoogleBannerUnit = "ca-app-pub-0000000000000000/3000000001";
inline constexpr const char* kGoogleInterstitialUnit = "ca-app-pub-0000000000000000/3000000002";

// Feedback e-mails go here.
inline constexpr const char* kSupportEmail = "support@pemmyhouse.example";

// The store labels of the feedback subject.
inline constexpr const char* kAmazonLabel = "(Amazon Tablet)";
inline constexpr const char* kGoogleLabel = "(Android)";

} // namespace storeconfig
