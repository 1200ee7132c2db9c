function a( {
  <div>
  import x from