#include "engine/platform/ReviewService.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

PendingOperation<ReviewFlowRequest> UnavailableReviewClient::RequestReviewFlow() {
    PendingOperation<ReviewFlowRequest> op;
    op.Complete({ReviewError::ServiceUnavailable, {}});
    return op;
}

PendingOperation<bool> UnavailableReviewClient::LaunchReviewFlow(const ReviewInfo&) {
    PendingOperation<bool> op;
    op.Complete(false);
    return op;
}

std::unique_ptr<IReviewClient> ReviewService::CreateClient() const {
    if (m_Factory)
        if (auto client = m_Factory()) return client;
    return std::make_unique<UnavailableReviewClient>();
}

std::unique_ptr<IReviewClient> NewReviewClient(const Component& component) {
    if (const auto* service = component.engine().FindSystem<ReviewService>()) return service->CreateClient();
    return std::make_unique<UnavailableReviewClient>();
}

}  // namespace engine
