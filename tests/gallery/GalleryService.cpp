/*
 * Hands callers one heap-allocated service that is not deleted, signed out once.
 */
#include "GalleryService.h"

#include "testing/support/FakeApi.h"

FakeApi &GalleryService::Api()
{
    static FakeApi *api = [] {
        auto *started = new FakeApi;
        FakeApi::SignOutClient();
        return started;
    }();
    return *api;
}
