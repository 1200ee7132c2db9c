import { fetchCart } from "./api";
import { Cart } from "./cart";
import { formatPrice } from "./util/money";

export async function start(cartId: string) {
  const lines = await fetchCart(cartId);
  const cart = new Cart(lines);
  document.title = formatPrice(cart.totalCents());
  return cart.summary();
}
