import { Cart } from "../cart";
import { PriceTag } from "./PriceTag";
import { trackView } from "../analytics";

export function CartView({ cart }: { cart: Cart }) {
  trackView("cart");
  return (
    <div>
      <PriceTag cents={cart.totalCents()} />
      <p>{cart.summary()}</p>
    </div>
  );
}
