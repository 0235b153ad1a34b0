#pragma once

class FakeApi;

// The one fake service of the gallery's entries that talk to the service
// (sign-in routes, captcha, two-step check, countries, QR codes, account
// information), reached as the proxy. Started on first use and kept until the
// gallery ends; no one is signed in.
namespace GalleryService {
FakeApi &Api();
}
