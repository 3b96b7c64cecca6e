#pragma once
// The platform's in-app review: a client asks for a review flow and, when the
// platform grants one, shows it. Both steps finish later (the platform may ask
// a store app), so they hand back operations a routine can wait for.
//
// The desktop has no review service: its stand-in answers every request at
// once with ReviewError::ServiceUnavailable, so a review routine simply ends.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "engine/core/System.h"

namespace engine {

class Component;

enum class ReviewError { None, ServiceUnavailable, Failed };

// What the platform hands over for one flow; opaque to the game.
struct ReviewInfo {
    std::string token;
};

struct ReviewFlowRequest {
    ReviewError error = ReviewError::None;
    ReviewInfo info;  // meaningful only without an error
};

class IReviewClient {
public:
    virtual ~IReviewClient() = default;
    virtual PendingOperation<ReviewFlowRequest> RequestReviewFlow() = 0;
    // Completes when the platform has closed the flow; the outcome (rated or
    // not) is the platform's secret, so the value only says that it finished.
    virtual PendingOperation<bool> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

// The desktop stand-in.
class UnavailableReviewClient : public IReviewClient {
public:
    PendingOperation<ReviewFlowRequest> RequestReviewFlow() override;
    PendingOperation<bool> LaunchReviewFlow(const ReviewInfo& info) override;
};

// Engine system that makes the review clients. Without a factory it makes the
// desktop stand-in; a platform with a review service (or a test) passes its own.
class ReviewService : public EngineSystem {
public:
    using ClientFactory = std::function<std::unique_ptr<IReviewClient>()>;
    ReviewService() = default;
    explicit ReviewService(ClientFactory factory) : m_Factory(std::move(factory)) {}

    std::unique_ptr<IReviewClient> CreateClient() const;

private:
    ClientFactory m_Factory;
};

// A new client from the installed service; the stand-in when none is installed.
std::unique_ptr<IReviewClient> NewReviewClient(const Component& component);

}  // namespace engine
