// Keeps a view subscribed to a model's change notices for as long as the view lives.
#pragma once

#include <functional>
#include <utility>

namespace qb::ui::kit {

template <class Model>
class Subscription {
public:
    Subscription(Model& model, std::function<void()> onChange)
        : model_(model), id_(model.subscribe(std::move(onChange))) {}
    ~Subscription() { model_.unsubscribe(id_); }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

private:
    Model& model_;
    typename Model::ListenerId id_;
};

}  // namespace qb::ui::kit
