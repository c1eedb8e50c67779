// Root of the interface: replaced by the shell's router.
export default function App() {
  return <p>DomusVera</p>;
}
